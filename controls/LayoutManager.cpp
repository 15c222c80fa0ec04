// Laying out containers with a layout, waiting for the flow service, and
// dropping controls into flow containers.
#include "controls/LayoutManager.h"

#include "controls/Container.h"
#include "controls/FlowLayout.h"

#include <memory>
#include <vector>

namespace bravel::controls {

namespace {

// Lays out the children of a container and finds where a dragged control lands among them.
// DoLayout copies the children into records, lets a stack, the flow service or the floating-block
// rule place them, and writes the results back as bounds. When the flow service is not ready, the
// container is remembered and FlowServiceReady runs DoLayout for it later. Dropping goes through
// GetDropPosition to MoveToIndex and then lays out the parent again. The manager is made on first
// use and holds plain pointers to the service and the waiting container, so a container must be
// reported when it is destroyed.
std::unique_ptr<TLayoutManager> &ManagerSlot() {
  static std::unique_ptr<TLayoutManager> manager;
  return manager;
}

// Holds a container's layout lock for a scope, also when a step raises.
class TLayoutLockGuard {
public:
  explicit TLayoutLockGuard(TBRContainer &container) : FContainer(container) { FContainer.LockLayout(); }
  ~TLayoutLockGuard() { FContainer.UnlockLayout(); }
  TLayoutLockGuard(const TLayoutLockGuard &) = delete;
  TLayoutLockGuard &operator=(const TLayoutLockGuard &) = delete;

private:
  TBRContainer &FContainer;
};

} // namespace

TLayoutManager &LayoutManager() {
  std::unique_ptr<TLayoutManager> &slot = ManagerSlot();
  if (!slot)
    slot = std::make_unique<TLayoutManager>();
  return *slot;
}

void FreeLayoutManager() { ManagerSlot().reset(); }

// Looks at the slot directly, because LayoutManager() would make a new manager when a container is
// destroyed after FreeLayoutManager.
void NotifyContainerDestroyed(const TBRContainer &container) {
  if (ManagerSlot())
    ManagerSlot()->ContainerDestroyed(container);
}

// Start-up state belongs to one service, so a new one begins not ready, not initialised and with
// no container waiting.
void TLayoutManager::SetFlowService(TFlowLayoutService *service) {
  FService = service;
  FReady = false;
  FInitRequested = false;
  FPendingContainer = nullptr;
}

void TLayoutManager::RequestFlowService(TBRContainer &container) {
  if (FReady || !FService)
    return;
  if (!FInitRequested) {
    // Set before Init, so a request made while Init runs does not start it a second time.
    FInitRequested = true;
    FService->Init([this] { FlowServiceReady(); });
    // Init may call ready before it returns; the caller then lays out at once, and storing the
    // container would leave it waiting for a call that has already come.
    if (FReady)
      return;
  }
  // One container is remembered: a later request replaces an earlier one.
  FPendingContainer = &container;
}

void TLayoutManager::FlowServiceReady() {
  FReady = true;
  // The slot is emptied before the layout, so a request made during it is kept rather than wiped
  // afterwards.
  TBRContainer *pending = FPendingContainer;
  FPendingContainer = nullptr;
  if (pending)
    DoLayout(*pending, pending->Width(), pending->Height());
}

// Without this, FlowServiceReady would lay out a container that no longer exists.
void TLayoutManager::ContainerDestroyed(const TBRContainer &container) {
  if (FPendingContainer == &container)
    FPendingContainer = nullptr;
}

bool TLayoutManager::DoLayout(TBRContainer &container, int width, int height) {
  // Empty and absolute containers leave before the service is asked for, so they do not cause its
  // start.
  if (container.GetChildCount() == 0)
    return true;
  const TLayout layout = container.Layout();
  if (layout == TLayout::lAbsolute)
    return true;
  if (layout == TLayout::lFlow && FService) {
    RequestFlowService(container);
    if (!FReady)
      return false;
  }
  if (container.AutoSize())
    container.AdjustSize(width, height);
  const TRect area = BoundsRect(0, 0, width, height);
  // One record per child, hidden ones included, so record i stays child i when the results are
  // written back.
  std::vector<TLayoutItem> items(size_t(container.GetChildCount()));
  for (size_t i = 0; i < items.size(); ++i) {
    TBRControl &child = *container.GetChild(int(i));
    TLayoutItem &item = items[i];
    int childWidth = child.Width();
    int childHeight = child.Height();
    // An auto-sized child enters with its measured size, which SetBounds applies below, not with
    // its present one.
    if (child.AutoSize())
      child.MeasureAutoSize(true, true, childWidth, childHeight);
    item.Left = child.Left();
    item.Top = child.Top();
    item.Width = childWidth;
    item.Height = childHeight;
    item.MarginLeft = child.Margins()->Left();
    item.MarginTop = child.Margins()->Top();
    item.MarginRight = child.Margins()->Right();
    item.MarginBottom = child.Margins()->Bottom();
    item.Visible = child.IsDesignVisible() && !child.IsShadowCopy();
    item.HorizontalPlacement = uint8_t(child.HorizontalPlacement());
    item.VerticalPlacement = uint8_t(child.VerticalPlacement());
  }
  bool done = true;
  {
    // The lock is held while the children and the container itself get new bounds; the guard
    // releases it on the early return too.
    const TLayoutLockGuard lock(container);
    switch (layout) {
    case TLayout::lHorzFlow:
      LayoutHorzStack(items, area);
      break;
    case TLayout::lVertFlow:
      LayoutVertStack(items, area);
      break;
    case TLayout::lFlow:
      if (FService)
        done = FService->Layout(items.data(), int(items.size()), RectWidth(area), RectHeight(area));
      else
        LayoutFloatingBlocks(items, RectWidth(area));
      break;
    case TLayout::lAbsolute:
      break;
    }
    if (!done)
      return false;
    for (size_t i = 0; i < items.size(); ++i) {
      const TLayoutItem &item = items[i];
      if (item.Visible)
        container.GetChild(int(i))->SetBounds(area.Left + item.Left, area.Top + item.Top, item.Width, item.Height);
    }
    // Measured after the children have moved, since the container's own size follows from their
    // new places.
    if (container.AutoSize()) {
      container.MeasureAutoSize(true, true, width, height);
      container.SetBounds(container.Left(), container.Top(), width, height);
    }
  }
  return done;
}

bool GetDropPosition(const TBRControl *dragged, const TBRContainer &container, TPoint &point, bool reordering,
                     uint8_t &side, int &index) {
  std::vector<TDropChild> children;
  children.reserve(size_t(container.GetChildCount()));
  // The dragged control and shadow copies are marked rather than left out, so positions in this
  // vector equal child-list indices. When reordering, the dragged control counts like the others.
  for (TBRControl *child : container.Children())
    children.push_back(TDropChild{child->BoundsRect(), !child->IsShadowCopy() && (reordering || child != dragged)});
  const TDropPosition drop =
      FindDropPosition(children, container.Layout(), point, reordering, index, container.Width(), container.Height());
  // Side and index are written even when no position was found; the point changes on success
  // alone.
  side = drop.Side;
  index = drop.Index;
  if (drop.Found)
    point = drop.Point;
  return drop.Found;
}

bool GetDropPositionZoomed(const TBRControl *dragged, const TBRContainer &container, TRect &rect, bool reordering,
                           uint8_t &side, int &index) {
  const bool zoomed = container.UsesZoom();
  const double zoom = container.GetDesignZoom();
  TPoint point{rect.Left, rect.Top};
  if (zoomed)
    point = TPoint{PixelsToDesign(point.X, zoom), PixelsToDesign(point.Y, zoom)};
  const bool found = GetDropPosition(dragged, container, point, reordering, side, index);
  if (zoomed)
    point = TPoint{ZoomToPixels(point.X, zoom), ZoomToPixels(point.Y, zoom)};
  // The rectangle is shifted to the new corner and keeps its size in designer pixels.
  rect = OffsetRect(rect, point.X - rect.Left, point.Y - rect.Top);
  return found;
}

bool DropIntoFlowParent(TBRControl &control, TPoint point, bool moveInList, bool reordering) {
  TBRContainer *parent = control.GetParentContainer();
  if (!parent || !parent->HasLayout() || control.IsShadowCopy() || parent->LayoutLock() > 0)
    return false;
  if (moveInList) {
    // Starts as the control's present index, which FindDropPosition takes as input and
    // GetDropPosition overwrites. A negative result skips the move, but the parent is still laid
    // out.
    int index = control.GetIndexInParent();
    uint8_t side = 0;
    GetDropPosition(&control, *parent, point, reordering, side, index);
    if (index >= 0)
      MoveToIndex(control, index);
  }
  RelayoutDesignParent(parent);
  return true;
}

void MoveToIndex(TBRControl &control, int newIndex) {
  TControlList *list = ChildListOf(control.DesignParent());
  if (!list)
    return;
  list->MoveChild(list->IndexOfChild(&control), newIndex);
}

} // namespace bravel::controls
