// Splitting containers, pane geometry, splitter moves and merging.
#include "controls/Splitter.h"

#include "foundation/ServiceRegistry.h"

#include "controls/Cursors.h"
#include "controls/Messages.h"
#include "platform/rtl/Exception.h"

#include <cmath>
#include <memory>

namespace bravel::controls {

using component::TComponent;

namespace {

// Splits containers, lays out their panes and bar, follows mouse drags and merges panes again. A
// split is described twice, by the bar's FPosition and by the panes' bounds, and updates run both
// ways: SetPosition lays the panes out through LayoutSplit, while DragBy resizes the panes and
// reads the position back from them. SetPosition and SetSplitMode do this only once SetPanes has
// made the bar its container's Splitter, so the links have to be in place first. One pointer
// shared by all bars records which of them holds the mouse.
TSizeHintService *HintService() { return foundation::FindService<TSizeHintService>(); }
TBRSplitter *CapturedSplitter = nullptr;

} // namespace

TBRSplitter *GetCapturedSplitter() { return CapturedSplitter; }
void SetCapturedSplitter(TBRSplitter *splitter) { CapturedSplitter = splitter; }

TBRSplitter::TBRSplitter(TComponent *owner) : TBRControl(owner) {}

TBRSplitter::~TBRSplitter() {
  // Another bar may hold the mouse by now, so the pointer is cleared only when it is this one;
  // otherwise it would outlive the object.
  if (CapturedSplitter == this)
    CapturedSplitter = nullptr;
}

void TBRSplitter::MouseDown(TPoint point, bool leftButton) {
  // Capture is taken before the button test, so a press of another button captures too. MouseUp
  // releases it whether or not a drag was running.
  SetCapturedSplitter(this);
  if (!leftButton || FDragging)
    return;
  if (OnDragStart)
    OnDragStart();
  FDragStart = point;
  FDragging = true;
  // Reapplies the present handles now that FDragging is set: the override of SetHandles then
  // passes kind 0, which hides them.
  SetHandles(HandleKind(), HandlePositions(), HandleStyle());
  ShowHints();
}

void TBRSplitter::MouseMove(TPoint point) {
  if (!FDragging || !FSplitContainer)
    return;
  const bool vertical = FSplitContainer->SplitDirection() == TSplitDirection::sdVertical;
  const int before = vertical ? Left() : Top();
  DragBy(vertical ? point.X - FDragStart.X : point.Y - FDragStart.Y);
  // The anchor advances by the distance the bar really moved, not by the pointer's. If the pointer
  // goes 30 and the limit allows 9, the anchor moves 9, so on the way back the bar stays put until
  // the pointer reaches the spot where it was grabbed.
  const int moved = (vertical ? Left() : Top()) - before;
  if (vertical)
    FDragStart.X += moved;
  else
    FDragStart.Y += moved;
  ShowHints();
}

void TBRSplitter::MouseEnter() {
  TBRControl::MouseEnter();
  FHover = true;
  Invalidate();
  if (FSplitContainer)
    FSplitContainer->Invalidate();
}

void TBRSplitter::MouseLeave() {
  TBRControl::MouseLeave();
  FHover = false;
  Invalidate();
  if (FSplitContainer)
    FSplitContainer->Invalidate();
}

void TBRSplitter::MouseUp() {
  SetCapturedSplitter(nullptr);
  if (!FDragging)
    return;
  FDragging = false;
  FPosition = PositionFromPanes(FSplitMode);
  // FDragging is already false, so this call only clears the hints still on screen.
  ShowHints();
  if (OnDragEnd)
    OnDragEnd();
}

// Begin and end run even when no drag is active, because beginning an update is what removes old
// hints. Without a registered service nothing happens.
void TBRSplitter::ShowHints() {
  if (!HintService())
    return;
  HintService()->BeginHintUpdate();
  TBRContainer *c = FSplitContainer;
  if (FDragging && c && c->FirstPane() && c->SecondPane()) {
    const bool vertical = c->SplitDirection() == TSplitDirection::sdVertical;
    const int thickness = vertical ? Width() : Height();
    const int extent = vertical ? c->Width() : c->Height();
    const int first = vertical ? c->FirstPane()->Width() : c->FirstPane()->Height();
    const int second = vertical ? c->SecondPane()->Width() : c->SecondPane()->Height();
    std::string firstText, secondText;
    if (FSplitMode == TSplitMode::smRatio) {
      // The share is taken of the space without the bar: 100 of 203 with a bar of 3 shows 50%. The
      // second figure is the rest to 100, so the two add up despite rounding. A bar as thick as
      // the container shows 100 instead of dividing by zero.
      const int n = thickness < extent ? int(std::nearbyint(first * 100.0 / (extent - thickness))) : 100;
      firstText = std::to_string(n) + "%";
      secondText = std::to_string(100 - n) + "%";
    } else {
      firstText = std::to_string(first);
      secondText = std::to_string(second);
    }
    // Each rectangle reaches to the middle of the splitter.
    TRect a = c->FirstPane()->GetBoundsRect(false, false);
    TRect b = c->SecondPane()->GetBoundsRect(false, false);
    const TRect bar = GetBoundsRect(false, false);
    if (vertical) {
      // A bar from 99 to 102 has its middle at 100 in whole pixels, and both hint rectangles meet
      // there.
      a.Right = b.Left = (bar.Left + bar.Right) / 2;
    } else {
      a.Bottom = b.Top = (bar.Top + bar.Bottom) / 2;
    }
    HintService()->ShowSizeHint(a, firstText, vertical);
    HintService()->ShowSizeHint(b, secondText, vertical);
  }
  HintService()->EndHintUpdate();
}

void TBRSplitter::SetSplitMode(TSplitMode value) {
  if (value == FSplitMode)
    return;
  FSplitMode = value;
  // While loading, the stored position is kept as read. Afterwards the number is converted: panes
  // of 60 and 140 in 200 give 30 for smRatio, 60 for smFixArea1 and 140 for smFixArea2.
  if (!Loading() && FSplitContainer && FSplitContainer->Splitter() == this)
    FPosition = PositionFromPanes(value);
}

void TBRSplitter::SetPosition(int value) {
  if (value == FPosition)
    return;
  // The value is stored as given; the limits apply only to the bounds computed from it. A ratio of
  // 2 in a width of 200 stays 2 while the first pane gets 8 pixels.
  FPosition = value;
  if (!Loading() && FSplitContainer && FSplitContainer->Splitter() == this)
    RealignSplit(*FSplitContainer);
}

void TBRSplitter::SetHandles(uint8_t kind, TPositionSet positions, uint8_t style) {
  TBRControl::SetHandles(FDragging ? 0 : (kind != 0 ? 1 : 0), positions, style);
}

int TBRSplitter::PositionFromPanes(TSplitMode mode) const {
  const TBRContainer *c = FSplitContainer;
  // Without both panes there is nothing to measure, so the stored position is returned and callers
  // see no change.
  if (!c || !c->FirstPane() || !c->SecondPane())
    return FPosition;
  if (c->SplitDirection() == TSplitDirection::sdVertical)
    return controls::PositionFromPanes(mode, c->FirstPane()->Width(), c->SecondPane()->Width(), c->Width());
  return controls::PositionFromPanes(mode, c->FirstPane()->Height(), c->SecondPane()->Height(), c->Height());
}

namespace {

void GrowWidth(TBRContainer &pane, int a);
void GrowHeight(TBRContainer &pane, int a);
void MoveLeftEdge(TBRContainer &pane, int a);
void MoveTopEdge(TBRContainer &pane, int a);

// Stricter than IsSplitContainer: both panes must exist, because the four functions below
// dereference them.
bool IsSplit(const TBRContainer &pane) { return pane.SplitDirection() != TSplitDirection::sdNone && pane.FirstPane() && pane.SecondPane(); }

// Moves the bottom edge by a, negative to shrink. Only nested panes touching that edge follow: the
// lower one of a stacked split, both of a side-by-side split. GrowWidth does the same for the
// right edge.
void GrowHeight(TBRContainer &pane, int a) {
  if (IsSplit(pane)) {
    if (pane.SplitDirection() == TSplitDirection::sdHorizontal) {
      GrowHeight(*pane.SecondPane(), a);
    } else {
      GrowHeight(*pane.FirstPane(), a);
      GrowHeight(*pane.SecondPane(), a);
    }
  }
  pane.SetBounds(pane.Left(), pane.Top(), pane.Width(), pane.Height() + a);
}

void MoveTopEdge(TBRContainer &pane, int a) {
  if (IsSplit(pane)) {
    if (pane.SplitDirection() == TSplitDirection::sdHorizontal) {
      MoveTopEdge(*pane.FirstPane(), a);
    } else {
      MoveTopEdge(*pane.FirstPane(), a);
      MoveTopEdge(*pane.SecondPane(), a);
    }
  }
  pane.SetBounds(pane.Left(), pane.Top() + a, pane.Width(), pane.Height() - a);
}

void GrowWidth(TBRContainer &pane, int a) {
  if (IsSplit(pane)) {
    if (pane.SplitDirection() == TSplitDirection::sdHorizontal) {
      GrowWidth(*pane.FirstPane(), a);
      GrowWidth(*pane.SecondPane(), a);
    } else {
      GrowWidth(*pane.SecondPane(), a);
    }
  }
  pane.SetBounds(pane.Left(), pane.Top(), pane.Width() + a, pane.Height());
}

// The right edge stays where it is: left 100 and width 100 with a of 10 become 110 and 90. The
// recursion follows the panes on the left edge, and MoveTopEdge mirrors this for the top.
void MoveLeftEdge(TBRContainer &pane, int a) {
  if (IsSplit(pane)) {
    if (pane.SplitDirection() == TSplitDirection::sdHorizontal) {
      MoveLeftEdge(*pane.FirstPane(), a);
      MoveLeftEdge(*pane.SecondPane(), a);
    } else {
      MoveLeftEdge(*pane.FirstPane(), a);
    }
  }
  pane.SetBounds(pane.Left() + a, pane.Top(), pane.Width() - a, pane.Height());
}

} // namespace

void TBRSplitter::DragBy(int delta) {
  TBRContainer *c = FSplitContainer;
  if (!c || !c->FirstPane() || !c->SecondPane())
    return;
  const bool vertical = c->SplitDirection() == TSplitDirection::sdVertical;
  // The limited delta is used for both panes and the bar, so what one pane gains the other loses
  // and their sum stays the same.
  delta = vertical ? ClampSplitterDelta(delta, Left(), Width(), c->Width())
                   : ClampSplitterDelta(delta, Top(), Height(), c->Height());
  if (delta != 0) {
    if (vertical) {
      GrowWidth(*c->FirstPane(), delta);
      MoveLeftEdge(*c->SecondPane(), delta);
      SetLeft(Left() + delta);
    } else {
      GrowHeight(*c->FirstPane(), delta);
      MoveTopEdge(*c->SecondPane(), delta);
      SetTop(Top() + delta);
    }
    // Runs before FPosition is updated, so a handler that reads Position still gets the value from
    // before this move.
    if (OnChange)
      OnChange();
  }
  // Assigned directly because SetPosition would lay the panes out again from the rounded number. A
  // first pane of 101 in 200 is 50.5 percent, stored as 50, and a new layout would pull it back to
  // 100.
  FPosition = PositionFromPanes(FSplitMode);
}

void TBRSplitter::SetSplitContainer(TBRContainer *container) {
  FSplitContainer = container;
  if (!container)
    return;
  // The cursor is chosen from the direction at this moment, so the container's direction must be
  // set before this call. An unsplit container leaves the cursor as it was.
  switch (container->SplitDirection()) {
  case TSplitDirection::sdNone:
    break;
  case TSplitDirection::sdVertical:
    SetPlatformCursor(crSizeWE);
    break;
  case TSplitDirection::sdHorizontal:
    SetPlatformCursor(crSizeNS);
    break;
  }
}

void TBRSplitter::Loaded() {
  TBRControl::Loaded();
  auto *container = dynamic_cast<TBRContainer *>(DesignParent());
  if (!container)
    throw rtl::EComponentError(msg::InvalidTypecast);
  FSplitContainer = container;
  // If the container is still loading or has not adopted this bar, the layout is left to
  // SetupSplitAfterLoad.
  if (!container->Loading() && container->Splitter() == this)
    RealignSplit(*container);
}

bool TBRContainer::HighlightOnHover() const { return IsSplitContainer(GetParentContainer()); }

// Accepts null and looks at the direction alone, so it can be true while the panes are not linked
// yet, as during loading.
bool IsSplitContainer(const TBRControl *control) {
  const TBRContainer *container = control ? control->AsContainer() : nullptr;
  return container && container->SplitDirection() != TSplitDirection::sdNone;
}

TBRContainer *GetOuterSplitContainer(const TBRControl *control) {
  if (!control || (!control->AsContainer() && !dynamic_cast<const TBRSplitter *>(control)))
    return nullptr;
  TBRContainer *outer = nullptr;
  // The walk ends at the first unsplit parent, even if a container further up is split.
  for (TBRContainer *p = control->GetParentContainer(); p && IsSplitContainer(p); p = p->GetParentContainer())
    outer = p;
  return outer;
}

bool IsInSplitContainer(const TBRControl *control) {
  return control && control->AsContainer() && GetOuterSplitContainer(control);
}

void WalkDesignTree(TBRControl &control, const std::function<void(TBRControl &)> &action) {
  action(control);
  if (TBRContainer *container = control.AsContainer())
    for (TBRControl *child : std::vector<TBRControl *>(container->Children()))
      WalkDesignTree(*child, action);
}

namespace {

// Counts up from 1 until MakeUniqueName returns the candidate unchanged: with Container1 and
// Container2 taken, the result is Container3.
std::string FirstFreeName(const TComponent &component, const std::string &base) {
  for (int n = 1;; ++n) {
    std::string name = base + std::to_string(n);
    if (MakeUniqueName(component, name) == name)
      return name;
  }
}

TBRContainer &MakePane(TBRContainer &container) {
  const component::TClassInfo *cls = container.GetPaneClass();
  // The smart pointer holds the object until its type is confirmed, so one of the wrong class is
  // destroyed before the exception leaves. A missing pane class ends in the same exception.
  std::unique_ptr<component::TPersistent> made(cls ? cls->Create(container.Owner()) : nullptr);
  auto *pane = dynamic_cast<TBRContainer *>(made.get());
  if (!pane)
    throw rtl::EComponentError(msg::InvalidTypecast);
  made.release();
  pane->SetParentControl(&container);
  pane->SetName(FirstFreeName(*pane, "Container"));
  return *pane;
}

} // namespace

void Split(TBRContainer &container, TSplitDirection direction) {
  if (container.SplitDirection() != TSplitDirection::sdNone || direction == TSplitDirection::sdNone)
    return;
  // Copied before the panes and the bar become children themselves; otherwise the last loop would
  // move them into the first pane too.
  const std::vector<TBRControl *> oldChildren = container.Children();
  container.SetSplitDirection(direction);
  TBRContainer &first = MakePane(container);
  TBRContainer &second = MakePane(container);
  auto *splitter = new ContainerSplitter(container.Owner());
  splitter->SetSplitContainer(&container);
  splitter->SetParentControl(&container);
  // Square, because LayoutSplit reads the thickness from the width or the height depending on the
  // direction.
  splitter->SetBounds(0, 0, SplitterThickness, SplitterThickness);
  splitter->SetName(FirstFreeName(*splitter, "Splitter"));
  // The panes and the splitter go to indexes 0, 1 and 2.
  container.MoveChild(container.IndexOfChild(&first), 0);
  container.MoveChild(container.IndexOfChild(&second), 1);
  container.MoveChild(container.IndexOfChild(splitter), 2);
  // Has to precede SetPosition, which lays out only for the container's own bar. The child order
  // set above is the one SetupSplitAfterLoad expects when the form is read back.
  container.SetPanes(&first, &second, splitter);
  splitter->SetPosition(50);
  RealignSplit(container);
  for (TBRControl *child : oldChildren)
    child->SetParentControl(&first);
}

// The size comes from the caller, so a layout can be computed for a size the container does not
// report itself. Until both panes and the bar are linked, it does nothing.
void LayoutSplit(TBRContainer &container, int width, int height) {
  TBRSplitter *splitter = container.Splitter();
  if (!splitter || !container.FirstPane() || !container.SecondPane())
    return;
  const TRect inner = BoundsRect(0, 0, width, height);
  const int thickness =
      container.SplitDirection() == TSplitDirection::sdVertical ? splitter->Width() : splitter->Height();
  const TSplitBounds bounds =
      LayoutSplitPanes(container.SplitDirection(), splitter->SplitMode(), splitter->Position(), inner, thickness);
  auto place = [](TBRControl &control, const TRect &r) { control.SetBounds(r.Left, r.Top, RectWidth(r), RectHeight(r)); };
  place(*container.FirstPane(), bounds.First);
  place(*container.SecondPane(), bounds.Second);
  place(*splitter, bounds.Splitter);
}

void RealignSplit(TBRContainer &container) { LayoutSplit(container, container.Width(), container.Height()); }

void RealignSplitTree(TBRContainer &container) {
  if (!IsSplitContainer(&container) || !container.Splitter())
    return;
  TBRSplitter &splitter = *container.Splitter();
  // Pane sizes win over the stored number: panes of 60 and 140 in 200 turn a stored ratio of 50
  // into 30. The outer split goes first because its new layout can resize the panes whose own
  // splits follow.
  const int position = splitter.PositionFromPanes(splitter.SplitMode());
  if (position != splitter.Position())
    splitter.SetPosition(position);
  if (container.FirstPane())
    RealignSplitTree(*container.FirstPane());
  if (container.SecondPane())
    RealignSplitTree(*container.SecondPane());
}

void RemoveSplitPane(TBRContainer &container, TBRContainer &pane) {
  if (container.SplitDirection() == TSplitDirection::sdNone)
    return;
  TBRContainer *other = &pane == container.FirstPane() ? container.SecondPane() : container.FirstPane();
  // A pane that belongs to another container is refused here, before anything is changed.
  if (!other || (&pane != container.FirstPane() && &pane != container.SecondPane()))
    return;
  TBRSplitter *splitter = container.Splitter();
  // The links go before the objects do, so the container never points at a deleted pane or bar.
  // The caller's reference to the pane is invalid after this.
  container.SetPanes(nullptr, nullptr, nullptr);
  container.SetSplitDirection(TSplitDirection::sdNone);
  delete &pane;
  delete splitter;
  const int otherWidth = other->Width();
  const int otherHeight = other->Height();
  // If the remaining pane is itself split, its direction, panes and bar are noted and then
  // detached, so that the container can take over that inner split once the children have moved.
  const TSplitDirection direction = other->SplitDirection();
  TBRContainer *first = other->FirstPane();
  TBRContainer *second = other->SecondPane();
  TBRSplitter *innerSplitter = other->Splitter();
  other->SetPanes(nullptr, nullptr, nullptr);
  other->SetSplitDirection(TSplitDirection::sdNone);
  for (TBRControl *child : std::vector<TBRControl *>(other->Children()))
    child->SetParentControl(&container);
  container.SetSplitDirection(direction);
  container.SetPanes(first, second, innerSplitter);
  if (innerSplitter)
    innerSplitter->SetSplitContainer(&container);
  // Deleted only after its children have a new parent and its size has been saved for the call to
  // Realign below.
  delete other;
  if (IsSplitContainer(&container))
    RealignSplit(container);
  else
    container.Realign(container.Width(), container.Height(), otherWidth, otherHeight);
}

void SetupSplitAfterLoad(TBRContainer &container) {
  if (container.SplitDirection() == TSplitDirection::sdNone)
    return;
  const auto &children = container.Children();
  // The roles are decided by index and type alone, so the stored child order matters. On a
  // mismatch the children stay where they are and only the split is dropped.
  auto *first = children.size() > 0 ? children[0]->AsContainer() : nullptr;
  auto *second = children.size() > 1 ? children[1]->AsContainer() : nullptr;
  auto *splitter = children.size() > 2 ? dynamic_cast<TBRSplitter *>(children[2]) : nullptr;
  if (!first || !second || !splitter) {
    // Nothing or not the panes and splitter of a split: the container stays unsplit.
    container.SetSplitDirection(TSplitDirection::sdNone);
    container.SetPanes(nullptr, nullptr, nullptr);
    return;
  }
  splitter->SetSplitContainer(&container);
  container.SetPanes(first, second, splitter);
  RealignSplitTree(container);
}

} // namespace bravel::controls
