// Splitting containers, pane geometry, splitter moves and merging.
#include "controls/Splitter.h"

#include "controls/Messages.h"
#include "platform/rtl/Exception.h"

#include <memory>

namespace bravel::controls {

using component::TComponent;

TBRSplitter::TBRSplitter(TComponent *owner) : TBRControl(owner) {}

void TBRSplitter::SetSplitMode(TSplitMode value) {
  if (value == FSplitMode)
    return;
  FSplitMode = value;
  if (!Loading() && FSplitContainer && FSplitContainer->Splitter() == this)
    FPosition = PositionFromPanes(value);
}

void TBRSplitter::SetPosition(int value) {
  if (value == FPosition)
    return;
  FPosition = value;
  if (!Loading() && FSplitContainer && FSplitContainer->Splitter() == this)
    RealignSplit(*FSplitContainer);
}

void TBRSplitter::SetHandles(uint8_t kind, TPositionSet positions, uint8_t style) {
  TBRControl::SetHandles(FDragging ? 0 : (kind != 0 ? 1 : 0), positions, style);
}

int TBRSplitter::PositionFromPanes(TSplitMode mode) const {
  const TBRContainer *c = FSplitContainer;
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

bool IsSplit(const TBRContainer &pane) { return pane.SplitDirection() != TSplitDirection::sdNone && pane.FirstPane() && pane.SecondPane(); }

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
    if (OnChange)
      OnChange();
  }
  FPosition = PositionFromPanes(FSplitMode);
}

void TBRSplitter::Loaded() {
  TBRControl::Loaded();
  auto *container = dynamic_cast<TBRContainer *>(DesignParent());
  if (!container)
    throw rtl::EComponentError(msg::InvalidTypecast);
  FSplitContainer = container;
  if (!container->Loading() && container->Splitter() == this)
    RealignSplit(*container);
}

bool IsSplitContainer(const TBRControl *control) {
  const TBRContainer *container = control ? control->AsContainer() : nullptr;
  return container && container->SplitDirection() != TSplitDirection::sdNone;
}

namespace {

std::string FirstFreeName(const TComponent &component, const std::string &base) {
  for (int n = 1;; ++n) {
    std::string name = base + std::to_string(n);
    if (MakeUniqueName(component, name) == name)
      return name;
  }
}

TBRContainer &MakePane(TBRContainer &container) {
  const component::TClassInfo *cls = container.GetPaneClass();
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
  const std::vector<TBRControl *> oldChildren = container.Children();
  container.SetSplitDirection(direction);
  TBRContainer &first = MakePane(container);
  TBRContainer &second = MakePane(container);
  auto *splitter = new ContainerSplitter(container.Owner());
  splitter->SetSplitContainer(&container);
  splitter->SetParentControl(&container);
  splitter->SetBounds(0, 0, SplitterThickness, SplitterThickness);
  splitter->SetName(FirstFreeName(*splitter, "Splitter"));
  // The panes and the splitter go to indexes 0, 1 and 2.
  container.MoveChild(container.IndexOfChild(&first), 0);
  container.MoveChild(container.IndexOfChild(&second), 1);
  container.MoveChild(container.IndexOfChild(splitter), 2);
  container.SetPanes(&first, &second, splitter);
  splitter->SetPosition(50);
  RealignSplit(container);
  for (TBRControl *child : oldChildren)
    child->SetParentControl(&first);
}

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
  if (!other || (&pane != container.FirstPane() && &pane != container.SecondPane()))
    return;
  TBRSplitter *splitter = container.Splitter();
  container.SetPanes(nullptr, nullptr, nullptr);
  container.SetSplitDirection(TSplitDirection::sdNone);
  delete &pane;
  delete splitter;
  const int otherWidth = other->Width();
  const int otherHeight = other->Height();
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
